#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace mirelda::calc {

// A three-character size field: blank, not a number (a blank between digits),
// or a value 0..999.
struct SizeField {
    enum class State { Blank, NotANumber, Number };
    State state = State::Blank;
    int value = 0;
};
SizeField readSizeField(QStringView text);

// The factory tyre of the picked model.
struct ModelTyre {
    QString bereifung;
    std::int32_t felge = 0;
    std::int32_t breite = 0;
    std::int32_t querschnitt = 0;
};

struct ChangeInput {
    std::optional<ModelTyre> model;   // empty when no model is picked
    bool freeEntry = false;           // the free-entry tab is in front
    std::array<QString, 3> reference; // width, ratio, rim of the free reference tyre
    std::array<QString, 3> wished;    // width, ratio, rim of the wished tyre
    QChar decimalPoint = QLatin1Char(',');
};

// Every display of one recomputation; the window writes each text into its control.
struct ChangeResult {
    QString modelTyre; // designation of the picked model's tyre
    // Diameter and rolling circumference of the model's tyre; unset on the free-entry tab,
    // where the model tab's displays keep what they show.
    std::optional<QString> modelDiameter;
    std::optional<QString> modelCircumference;
    // Diameter and rolling circumference of the freely entered reference tyre.
    QString freeDiameter, freeCircumference;
    // The comparison with the wished tyre: factor for km/h and for mph ("1:0,9597"),
    // deviation in percent, the direction of the adjustment, and the wished size as entered.
    QString factorKm, factorMiles, deviation, direction;
    QString wishedSize;
    double faktor = 0;
    bool restart = false; // the output, if on, must restart
};

// Blank and non-numeric fields are ordinary outcomes here, not errors: they
// leave displays empty without a word, as the user is still typing.
ChangeResult computeChange(const ChangeInput& in);

} // namespace mirelda::calc
