// Number texts exactly as the screens show them: a sign character (blank or
// minus), then at most seven significant digits in fixed or exponent notation.
#pragma once

#include <cstdint>

#include "services/text/text_ops.h"

namespace dbfpeek::NumberText {

Text int_text(int16_t value);
Text single_text(float value);

}  // namespace dbfpeek::NumberText
