#pragma once
// Composite formats for value labels, in the form scene authors write them: "x{0:F2}",
// "{0:P0}", "{0:0.0} s". Argument 0 is the value. Understood specifiers: F/N (fixed, digits after
// the point, default 2), P (percent), D (whole number), E (exponent), G or none (shortest form),
// and digit patterns such as "0.00" or "#0.0" (as many decimals as the pattern has). "{{" and "}}"
// are literal braces. A format that does not read (an unknown specifier, an argument other than
// 0, a brace left open) gives the plain value, so a bad authored format never breaks a label.
#include <string>
#include <string_view>

std::string FormatComposite(std::string_view format, float value);
