#include "calc/Calibration.h"

#include "calc/NumberFormat.h"
#include "calc/Tyre.h"

#include <QCoreApplication>

#include <algorithm>

namespace mirelda::calc {

SizeField readSizeField(QStringView text) {
    // The field's own trimming: every character code up to 32 goes, not only
    // what Unicode calls white space.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;

    SizeField field;
    if (first == last)
        return field; // blank

    field.state = SizeField::State::NotANumber;
    constexpr int kMaxValue = 999;
    int value = 0;
    for (qsizetype i = first; i < last; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return field; // includes a blank between digits
        value = value * 10 + (c - u'0');
        if (value > kMaxValue)
            return field; // no three-digit field spells it
    }
    field.state = SizeField::State::Number;
    field.value = value;
    return field;
}

namespace {

QString centimetres(double value, QChar decimalPoint) {
    return formatFixed(value, 2, decimalPoint) + QStringLiteral(" cm");
}

bool anyIs(const std::array<SizeField, 3>& fields, SizeField::State state) {
    return std::any_of(fields.begin(), fields.end(),
                       [state](const SizeField& f) { return f.state == state; });
}

std::array<SizeField, 3> readSize(const std::array<QString, 3>& texts) {
    return {readSizeField(texts[0]), readSizeField(texts[1]), readSizeField(texts[2])};
}

} // namespace

ChangeResult computeChange(const ChangeInput& in) {
    // The result starts reset (factor 0, factor displays, the free tyre's displays and the
    // caption empty) and without a reference tyre.
    ChangeResult out;
    const QChar dp = in.decimalPoint;

    // The tyre text shows on either tab. Without a picked model there is no
    // row to show, and on the model tab then no reference tyre either.
    if (in.model)
        out.modelTyre = in.model->bereifung;

    std::optional<TReifen> reference;
    if (!in.freeEntry) {
        if (in.model) {
            reference = rechnen(in.model->felge, in.model->breite, in.model->querschnitt);
            out.modelDiameter = centimetres(reference->Durchmesser, dp);
            out.modelCircumference = centimetres(reference->Abrollumfang, dp);
        } else {
            out.modelDiameter = QString();
            out.modelCircumference = QString();
        }
    } else {
        const auto size = readSize(in.reference);
        if (anyIs(size, SizeField::State::Blank))
            return out;
        if (!anyIs(size, SizeField::State::NotANumber)) {
            // Zeros are taken as they are: a reference of size 0.
            reference = rechnen(size[2].value, size[0].value, size[1].value);
            out.freeDiameter = centimetres(reference->Durchmesser, dp);
            out.freeCircumference = centimetres(reference->Abrollumfang, dp);
        }
    }

    const auto wished = readSize(in.wished);
    if (anyIs(wished, SizeField::State::Blank) || anyIs(wished, SizeField::State::NotANumber))
        return out;
    const int width = wished[0].value;
    const int ratio = wished[1].value;
    const int rim = wished[2].value;

    // A wished size of 0 compares nothing, but a running output must still
    // hear that the factor is gone.
    if (width <= 0 || ratio <= 0 || rim <= 0) {
        out.restart = true;
        return out;
    }
    if (!reference)
        return out;

    const TReifen wishedTyre = rechnen(rim, width, ratio);
    double p = reference->Abrollumfang / wishedTyre.Abrollumfang;
    if (p > 1) {
        p = 1 / p;
        out.direction = QCoreApplication::translate("Calibration", "Step down");
    } else if (p != 1) {
        out.direction = QCoreApplication::translate("Calibration", "Step up");
    } else {
        out.direction = QCoreApplication::translate("Calibration", "no change");
    }
    out.faktor = p;
    // The caption keeps the fields' blanks: it is the size as entered.
    out.wishedSize =
        in.wished[0] + QLatin1Char('/') + in.wished[1] + QLatin1Char('-') + in.wished[2];
    out.deviation = formatFixed(100 - p * 100, 2, dp) + QStringLiteral(" %");
    out.factorKm = QStringLiteral("1:") + formatFixed(p, 4, dp);
    const double miles = p * 0.625;
    out.factorMiles = QStringLiteral("1:") + formatFixed(miles, 4, dp);
    out.restart = true;
    return out;
}

} // namespace mirelda::calc
