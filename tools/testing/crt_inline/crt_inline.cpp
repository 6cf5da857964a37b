// The C runtime's inline wide-memory functions, defined out of line in every
// test executable's own objects. Unoptimized test code calls them (the
// strings' compares and copies) instead of inlining them, and the linker
// would take the first copy it finds in a library: a library batch's object,
// which brings the batch's other functions beside a test double's.
#include <cwchar>

namespace {

using Function = void (*)();

[[gnu::used]] const Function kOutOfLine[] = {
    reinterpret_cast<Function>(&::wmemchr),
    reinterpret_cast<Function>(&::wmemcmp),
    reinterpret_cast<Function>(&::wmemcpy),
    reinterpret_cast<Function>(&::wmemmove),
    reinterpret_cast<Function>(&::wmemset),
    reinterpret_cast<Function>(&::mbsinit),
    reinterpret_cast<Function>(&::fwide),
};

}  // namespace
