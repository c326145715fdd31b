// The start-up probe for Windows, which has no preloading: Qt loads it as a generic plugin
// (QT_QPA_GENERIC_PLUGINS=startprobe) while it makes the application object; loading it runs
// the probe's start-up function, as preloading does on Linux.

#include <QGenericPlugin>

class StartProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "StartProbePlugin.json")
public:
    QObject* create(const QString&, const QString&) override { return new QObject; }
};

#include "StartProbePlugin.moc"
