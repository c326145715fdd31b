#pragma once

namespace mirelda::calc {

// The dimensions of one tyre, both in centimetres and each a whole number of
// millimetres divided by 10.
class TReifen {
public:
    double Abrollumfang = 0; // rolling circumference
    double Durchmesser = 0;  // outer diameter
};

} // namespace mirelda::calc
