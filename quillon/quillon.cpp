#include "quillon/quillon.hpp"
