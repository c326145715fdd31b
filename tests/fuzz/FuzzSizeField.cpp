// The size and number parsing of calc/ on any text: a size field reads as blank, not a
// number, or a whole number 0..999 spelt in the digits 0 to 9 alone; a full recomputation of
// any six fields, with or without a model, never fails and shows a factor only for sizes that
// are numbers.

#include "calc/Calibration.h"
#include "calc/ModelTable.h"
#include "tests/fuzz/FuzzInput.h"

#include <QString>

#include <array>

namespace {

using mirelda::calc::SizeField;

void checkField(const QString& text) {
    const SizeField field = mirelda::calc::readSizeField(text);
    if (field.state != SizeField::State::Number)
        return;
    FUZZ_CHECK(field.value >= 0 && field.value <= 999, "value %d", field.value);
    // The field's own trimming takes every code up to 32; between, the digits alone.
    for (const QChar c : text)
        FUZZ_CHECK(c.unicode() <= 32 || (c >= u'0' && c <= u'9'), "U+%04X read as a digit",
                   c.unicode());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    mirelda::calc::ChangeInput change;
    const std::uint8_t flags = in.byte();
    change.freeEntry = (flags & 1) != 0;
    change.decimalPoint = (flags & 2) != 0 ? QLatin1Char(',') : QLatin1Char('.');
    if ((flags & 4) != 0) {
        const auto& row = mirelda::calc::kModelTable[in.byte() % mirelda::calc::kModelCount];
        change.model = mirelda::calc::ModelTyre{
            QString::fromUtf8(row.bereifung.data(), qsizetype(row.bereifung.size())), row.felge,
            row.breite, row.querschnitt};
    }
    for (QString& field : change.reference) {
        field = in.text(5);
        checkField(field);
    }
    for (QString& field : change.wished) {
        field = in.text(5);
        checkField(field);
    }
    const mirelda::calc::ChangeResult result = mirelda::calc::computeChange(change);
    if (!result.factorKm.isEmpty()) {
        for (const QString& field : change.wished)
            FUZZ_CHECK(mirelda::calc::readSizeField(field).state == SizeField::State::Number,
                       "a factor for a wished size that is no number");
    }
    return 0;
}
