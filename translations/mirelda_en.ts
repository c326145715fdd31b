<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="de_DE">
<context>
    <name>Calibration</name>
    <message>
        <source>Step down</source>
        <translation>Step down</translation>
    </message>
    <message>
        <source>Step up</source>
        <translation>Step up</translation>
    </message>
    <message>
        <source>no change</source>
        <translation>no change</translation>
    </message>
</context>
<context>
    <name>DisplayFailure</name>
    <message>
        <source>„%1“</source>
        <translation>“%1”</translation>
    </message>
    <message>
        <source>X-Anzeige (DISPLAY ist nicht gesetzt)</source>
        <translation>X display (DISPLAY is not set)</translation>
    </message>
    <message>
        <source>X-Anzeige %1</source>
        <translation>X display %1</translation>
    </message>
    <message>
        <source>Wayland-Anzeige %1</source>
        <translation>Wayland display %1</translation>
    </message>
    <message>
        <source>Wayland-Anzeige über WAYLAND_SOCKET %1</source>
        <translation>Wayland display via WAYLAND_SOCKET %1</translation>
    </message>
    <message>
        <source>Anzeige über %1</source>
        <translation>display via %1</translation>
    </message>
    <message>
        <source>Mirelda braucht einen grafischen Desktop; nicht erreichbar: %1.</source>
        <translation>Mirelda needs a graphical desktop; could not reach: %1.</translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Datei oder Verzeichnis nicht gefunden</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>Keine Berechtigung</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>Die Operation ist nicht erlaubt</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>Das Dateisystem ist nur lesbar</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>Auf dem Gerät ist kein Speicherplatz mehr verfügbar</source>
        <translation>No space left on device</translation>
    </message>
    <message>
        <source>Der zugewiesene Plattenplatz (Quota) ist überschritten</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>Die Datei ist zu groß</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>Ist kein Verzeichnis</source>
        <translation>Not a directory</translation>
    </message>
    <message>
        <source>Ist ein Verzeichnis</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>Die Datei existiert bereits</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>Eingabe-/Ausgabefehler</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>Der Dateiname ist zu lang</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>Zu viele Ebenen aus symbolischen Links</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>Zu viele offene Dateien</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>Nicht genügend Hauptspeicher verfügbar</source>
        <translation>Cannot allocate memory</translation>
    </message>
    <message>
        <source>Das Gerät oder die Ressource ist belegt</source>
        <translation>Device or resource busy</translation>
    </message>
    <message>
        <source>Ungültiger Link über Gerätegrenzen hinweg</source>
        <translation>Invalid cross-device link</translation>
    </message>
    <message>
        <source>Das Argument ist ungültig</source>
        <translation>Invalid argument</translation>
    </message>
    <message>
        <source>Die Ressource ist zur Zeit nicht verfügbar</source>
        <translation>Resource temporarily unavailable</translation>
    </message>
    <message>
        <source>Kein solches Gerät oder keine solche Adresse</source>
        <translation>No such device or address</translation>
    </message>
    <message>
        <source>Kein passendes Gerät gefunden</source>
        <translation>No such device</translation>
    </message>
    <message>
        <source>Die Datei ist in Benutzung</source>
        <translation>File in use</translation>
    </message>
    <message>
        <source>Veralteter Dateizugriff (NFS)</source>
        <translation>Stale file handle (NFS)</translation>
    </message>
    <message>
        <source>Fehler des Betriebssystems (%1)</source>
        <translation>Operating system error (%1)</translation>
    </message>
    <message>
        <source>Unbekannter Fehler des Betriebssystems</source>
        <translation>Unknown operating system error</translation>
    </message>
    <message>
        <source>Die Datei wurde nicht vollständig geschrieben</source>
        <translation>The file was not written completely</translation>
    </message>
    <message>
        <source>Unbekannter Dateifehler</source>
        <translation>Unknown file error</translation>
    </message>
    <message>
        <source>Das Verzeichnis %1 kann nicht angelegt werden: %2</source>
        <translation>The directory %1 cannot be created: %2</translation>
    </message>
    <message>
        <source>Die Tondatei %1 kann nicht geschrieben werden: %2</source>
        <translation>The tone file %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>Sample rate of %1 is too Low to play a tone of %2Hz</source>
        <translation>Sample rate of %1 is too low to play a tone of %2 Hz</translation>
    </message>
    <message>
        <source>Unbekannter Fehler</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>Kein Tonserver erreichbar.</source>
        <translation>No sound server can be reached.</translation>
    </message>
    <message>
        <source>Der Tonserver verweigert den Zugriff.</source>
        <translation>The sound server refuses access.</translation>
    </message>
    <message>
        <source>Der Tonserver antwortet nicht.</source>
        <translation>The sound server does not answer.</translation>
    </message>
    <message>
        <source>Der Tonserver nimmt seit zwei Sekunden keinen Ton ab.</source>
        <translation>The sound server has taken no sound for two seconds.</translation>
    </message>
    <message>
        <source>Die Verbindung zum Tonserver ist abgebrochen.</source>
        <translation>The connection to the sound server was lost.</translation>
    </message>
    <message>
        <source>Der Tonserver hat die Wiedergabe beendet.</source>
        <translation>The sound server ended the playback.</translation>
    </message>
    <message>
        <source>Der Tonserver hat keinen Audioausgang.</source>
        <translation>The sound server has no audio output.</translation>
    </message>
    <message>
        <source>Der Tonserver nimmt das Tonformat nicht an.</source>
        <translation>The sound server does not accept the tone&apos;s format.</translation>
    </message>
    <message>
        <source>Die Tondaten sind unbrauchbar.</source>
        <translation>The tone data is unusable.</translation>
    </message>
    <message>
        <source>Der Tonserver meldet einen Fehler.</source>
        <translation>The sound server reports an error.</translation>
    </message>
    <message>
        <source>Die Tonausgabe ist abgebrochen: %1</source>
        <translation>The sound output has stopped: %1</translation>
    </message>
    <message>
        <source>Die Tonausgabe kann nicht starten: %1</source>
        <translation>The sound output cannot start: %1</translation>
    </message>
    <message>
        <source>Ist ein Verweis</source>
        <translation>Is a link</translation>
    </message>
    <message>
        <source>Gehört einem anderen Benutzer</source>
        <translation>Belongs to another user</translation>
    </message>
    <message>
        <source>Ist für andere Benutzer beschreibbar</source>
        <translation>Can be written by other users</translation>
    </message>
    <message>
        <source>Das Verzeichnis %1 kann nicht benutzt werden: %2</source>
        <translation>The directory %1 cannot be used: %2</translation>
    </message>
    <message>
        <source>Es ist kein Audioausgabegerät vorhanden.</source>
        <translation>There is no audio output device.</translation>
    </message>
    <message>
        <source>Das Audioausgabegerät ist nicht mehr verfügbar.</source>
        <translation>The audio output device is no longer available.</translation>
    </message>
    <message>
        <source>Der Windows-Audiodienst läuft nicht.</source>
        <translation>The Windows audio service is not running.</translation>
    </message>
    <message>
        <source>Ein anderes Programm hält die Datei geöffnet</source>
        <translation>Another program holds the file open</translation>
    </message>
    <message>
        <source>Fehler des Betriebssystems (Code %1)</source>
        <translation>Operating system error (code %1)</translation>
    </message>
    <message>
        <source>Die Client-Bibliothek des Tonservers fehlt oder ist unbrauchbar.</source>
        <translation>The sound server&apos;s client library is missing or unusable.</translation>
    </message>
    <message>
        <source>Das Audioausgabegerät verweigert den Zugriff.</source>
        <translation>The audio output device refuses access.</translation>
    </message>
    <message>
        <source>Der Windows-Audiodienst antwortet nicht.</source>
        <translation>The Windows audio service does not answer.</translation>
    </message>
    <message>
        <source>Der Windows-Audiodienst hat die Wiedergabe beendet.</source>
        <translation>The Windows audio service ended the playback.</translation>
    </message>
    <message>
        <source>Das Audioausgabegerät nimmt das Tonformat nicht an.</source>
        <translation>The audio output device does not accept the tone&apos;s format.</translation>
    </message>
    <message>
        <source>Die Audiobibliothek von Windows fehlt oder ist unbrauchbar.</source>
        <translation>The Windows audio library is missing or unusable.</translation>
    </message>
    <message>
        <source>Das Audioausgabegerät meldet einen Fehler.</source>
        <translation>The audio output device reports an error.</translation>
    </message>
    <message>
        <source>Das Audioausgabegerät nimmt seit zwei Sekunden keinen Ton ab.</source>
        <translation>The audio output device has taken no sound for two seconds.</translation>
    </message>
    <message>
        <source>Der Browser kann keinen Ton ausgeben.</source>
        <translation>The browser cannot play sound.</translation>
    </message>
    <message>
        <source>Der Browser hat die Tonausgabe nicht freigegeben.</source>
        <translation>The browser did not allow the sound output.</translation>
    </message>
    <message>
        <source>Der Browser hat die Tonausgabe angehalten.</source>
        <translation>The browser stopped the sound output.</translation>
    </message>
    <message>
        <source>Der Browser meldet einen Fehler.</source>
        <translation>The browser reports an error.</translation>
    </message>
</context>
<context>
    <name>mirelda::platform::Led</name>
    <message>
        <source>an</source>
        <translation>on</translation>
    </message>
    <message>
        <source>aus</source>
        <translation>off</translation>
    </message>
</context>
<context>
    <name>mirelda::ui::TForm1</name>
    <message>
        <source>K-Tacho kalibrieren</source>
        <translation>Calibrate K speedo</translation>
    </message>
    <message>
        <source>Anleitung</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>K-Modell oder Reifengröße wählen</source>
        <translation>Choose a K model or a tyre size</translation>
    </message>
    <message>
        <source>Neuer Wunschreifen</source>
        <translation>Your new tyre</translation>
    </message>
    <message>
        <source>Faktor Tachoangleichung</source>
        <translation>Speedometer correction factor</translation>
    </message>
    <message>
        <source>Tachojustierung</source>
        <translation>Speedometer adjustment</translation>
    </message>
    <message>
        <source>Berechnung Tachoangleichung und Tachosignal für die K-Modelle – Wendholm Elektronik</source>
        <translation>Speedometer correction and speedometer signal for the K models – Wendholm Elektronik</translation>
    </message>
    <message>
        <source>Auswahl K-Modell</source>
        <translation>Choose K model</translation>
    </message>
    <message>
        <source>Freie Reifeneingabe</source>
        <translation>Any tyre size</translation>
    </message>
    <message>
        <source>Hinterrad</source>
        <translation>Rear tyre</translation>
    </message>
    <message>
        <source>Durchmesser</source>
        <translation>Diameter</translation>
    </message>
    <message>
        <source>Abrollumfang</source>
        <translation>Rolling circumference</translation>
    </message>
    <message>
        <source>Reifen Breite mm</source>
        <translation>Tyre width mm</translation>
    </message>
    <message>
        <source>Reifen Höhe/Breite</source>
        <translation>Tyre height/width</translation>
    </message>
    <message>
        <source>Felgendurchmesser in Zoll</source>
        <translation>Rim diameter in inches</translation>
    </message>
    <message>
        <source>Kilometer</source>
        <translation>Kilometres</translation>
    </message>
    <message>
        <source>Meilen</source>
        <translation>Miles</translation>
    </message>
    <message>
        <source>Momentane</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Tachoabweichung</source>
        <translation>speedometer error</translation>
    </message>
    <message>
        <source>Ausgabe aktiv</source>
        <translation>Output on</translation>
    </message>
    <message>
        <source>SET</source>
        <translation>SET</translation>
    </message>
    <message>
        <source>Setze Tageskilometerzähler auf wahlfreie Anzeige</source>
        <translation>Set the trip meter to any reading</translation>
    </message>
    <message>
        <source>RESET</source>
        <translation>RESET</translation>
    </message>
    <message>
        <source>Tageskilometerzähler auf &quot;0&quot; stellen</source>
        <translation>Set the trip meter to &quot;0&quot;</translation>
    </message>
    <message>
        <source>Soll-Anzeige Tacho</source>
        <translation>Speedometer should read</translation>
    </message>
    <message>
        <source>Lautstärke</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>Lautstärke LINE-OUT</source>
        <translation>LINE-OUT volume</translation>
    </message>
    <message>
        <source>Originalbereifung</source>
        <translation>Original tyres</translation>
    </message>
    <message>
        <source>Geschwindigkeit</source>
        <translation>Speed</translation>
    </message>
    <message>
        <source>Frei Auswahl der Geschwindigkeit</source>
        <translation>Choose any speed</translation>
    </message>
    <message>
        <source>Voreingestellte Geschwindigkeit auswählen</source>
        <translation>Choose a preset speed</translation>
    </message>
    <message>
        <source>Tacho</source>
        <translation>Speedometer</translation>
    </message>
    <message>
        <source>Ausgabe</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Tageskilometer in km</source>
        <translation>Trip distance in km</translation>
    </message>
    <message>
        <source>Geschwindigkeit in km/h</source>
        <translation>Speed in km/h</translation>
    </message>
    <message>
        <source>Tageskilometer setzen</source>
        <translation>Set trip distance</translation>
    </message>
    <message>
        <source>Tageskilometer auf 0 stellen</source>
        <translation>Set trip distance to 0</translation>
    </message>
    <message>
        <source>Faktor Tachoangleichung, Kilometer</source>
        <translation>Speedometer correction factor, kilometres</translation>
    </message>
    <message>
        <source>Faktor Tachoangleichung, Meilen</source>
        <translation>Speedometer correction factor, miles</translation>
    </message>
    <message>
        <source>Momentane Tachoabweichung</source>
        <translation>Current speedometer error</translation>
    </message>
    <message>
        <source>Wunschreifen %1</source>
        <translation>New tyre %1</translation>
    </message>
    <message>
        <source>Bezugsreifen: Breite in mm</source>
        <translation>Reference tyre: width in mm</translation>
    </message>
    <message>
        <source>Bezugsreifen: Höhe/Breite in %</source>
        <translation>Reference tyre: height/width in %</translation>
    </message>
    <message>
        <source>Bezugsreifen: Felgendurchmesser in Zoll</source>
        <translation>Reference tyre: rim diameter in inches</translation>
    </message>
    <message>
        <source>Wunschreifen: Breite in mm</source>
        <translation>New tyre: width in mm</translation>
    </message>
    <message>
        <source>Wunschreifen: Höhe/Breite in %</source>
        <translation>New tyre: height/width in %</translation>
    </message>
    <message>
        <source>Wunschreifen: Felgendurchmesser in Zoll</source>
        <translation>New tyre: rim diameter in inches</translation>
    </message>
</context>
<context>
    <name>mirelda::ui::TForm2</name>
    <message>
        <source>Eingabe Tageskilometer</source>
        <translation>Enter trip distance</translation>
    </message>
    <message>
        <source>Abbruch</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Übernehmen</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>mirelda::ui::TForm3</name>
    <message>
        <source>&lt;b&gt;1) Sie haben original Bereifung:&lt;/b&gt;</source>
        <translation>&lt;b&gt;1) Your motorcycle has its original tyres:&lt;/b&gt;</translation>
    </message>
    <message>
        <source>   *  Wählen Sie ihr Motorrad in der Auswahlbox aus.</source>
        <translation>   *  Pick your motorcycle from the list.</translation>
    </message>
    <message>
        <source>&lt;b&gt;2) Sie haben geänderte Bereifung/Felgen auf Ihrem Motorrad&lt;/b&gt;</source>
        <translation>&lt;b&gt;2) You have changed the tyres/rims on your motorcycle&lt;/b&gt;</translation>
    </message>
    <message>
        <source>   *  Geben Sie die geänderten Größen in die Felder ein</source>
        <translation>   *  Enter the new sizes in the fields</translation>
    </message>
    <message>
        <source>Verbinden Sie den Line-Out Ausgang des Laptop/PC mit dem Tachosensor Stecker unter der rechten Seitenabdeckung (zweipoliger Verbinder)</source>
        <translation>Connect the line-out socket of the laptop/PC to the speedometer sensor plug under the right-hand side cover (two-pin connector)</translation>
    </message>
    <message>
        <source>Tonausgabe einschalten (&lt;b&gt;Ausgabe aktiv&lt;/b&gt;)</source>
        <translation>Switch the sound output on (&lt;b&gt;Output on&lt;/b&gt;)</translation>
    </message>
    <message>
        <source>Stellen Sie den Einsteller für die Ausgangslautstärke so ein, dass der Tacho eine Geschwindigkeit anzeigt.</source>
        <translation>Set the output volume so that the speedometer shows a speed.</translation>
    </message>
    <message>
        <source>Sie können nun verschiedene Geschwindigkeiten vorgeben und den Tacho darauf angleichen. Der Einsteller für den Tacho befindet sich im Tachogehäuse. </source>
        <translation>You can now choose different speeds and adjust the speedometer to match them. The speedometer&apos;s adjuster is inside the speedometer housing. </translation>
    </message>
    <message>
        <source>Besuchen Sie uns im Internet &lt;link&gt;Wendholm Elektronik&lt;/link&gt;</source>
        <translation>Visit us on the web at &lt;link&gt;Wendholm Elektronik&lt;/link&gt;</translation>
    </message>
    <message>
        <source>Anleitung</source>
        <translation>Instructions</translation>
    </message>
</context>
</TS>
