#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace yurane {

// Window positions as the settings file stores them: the shortest decimal text that reads back as
// the same single-precision value; "-" for negatives, no leading blank, no grouping, no exponent,
// "." as the decimal separator only when there is a fractional part (10485 -> "10485",
// -600 -> "-600", 5512.5 -> "5512.5"). That is at most 7 significant digits for every value a
// window takes; the rare float that 7 digits cannot tell from its neighbours gets as many as it
// needs rather than move on the next start. Non-finite values give texts that textToNumber rejects.
QString singleToText(float value);

// The reverse conversion; nullopt when the text does not read as a finite number. Accepts blanks
// around the number, a leading "+" or "-", and an exponent ("1E+07"); rejects the empty text,
// "nan", "inf", hexadecimal, digit grouping and any other decimal separator than ".".
std::optional<double> textToNumber(const QString& text);

// Round to nearest, halves to even, into 32 bits: saturates at the type's bounds, NaN gives 0.
int32_t roundHalfEven(double value);

} // namespace yurane
