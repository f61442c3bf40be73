#pragma once

namespace quillon {

class Quillon {};

} // namespace quillon
