#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

namespace calc {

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

// Every display of one recomputation. The window writes each text into its
// control; `edit2`/`edit3` are only written when set (model tab).
struct ChangeResult {
    QString edit1;
    std::optional<QString> edit2;
    std::optional<QString> edit3;
    QString edit4, edit5;
    QString label12, label45, label25, label37;
    QString radioButton2Caption;
    double faktor = 0;
    bool restart = false; // the output, if on, must restart
};

// Blank and non-numeric fields are ordinary outcomes here, not errors: they
// leave displays empty without a word, as the user is still typing.
ChangeResult computeChange(const ChangeInput& in);

} // namespace calc
