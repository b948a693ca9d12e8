#pragma once

#include "core/capture/annotations/AnnotationEnums.h"

#include <QString>

namespace Ostrane::Core::Capture::Annotations {

// How a counter's number is written.
class CounterLabel
{
public:
    static constexpr int MaxRoman = 3999;
    static constexpr int MaxChinese = 9999;

    CounterLabel() = delete;

    // Numbers below 1 are written as 1; Roman and Chinese fall back to
    // decimal digits above their range.
    static QString Format(int number, CounterSerialKind serial);

    static QString ToLetters(int number); // bijective base 26: 27 -> AA
    static QString ToRoman(int number);   // 1 ... 3999
    static QString ToChinese(int number); // 1 ... 9999
};

} // namespace Ostrane::Core::Capture::Annotations
