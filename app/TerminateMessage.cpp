// The program's own last words for an exception nothing caught: the library's default handler
// writes the same lines but demangles the type's name first, and its demangler alone is 45 KiB
// of the program. Here the name stays as the compiler wrote it; nothing else differs: the lines
// go to the standard error, and the program ends by abort().
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

namespace __gnu_cxx {

void __verbose_terminate_handler() {
    static bool terminating = false;
    if (terminating) {
        std::fputs("terminate called recursively\n", stderr);
        std::abort();
    }
    terminating = true;
    if (std::type_info* type = abi::__cxa_current_exception_type()) {
        const char* name = type->name();
        std::fputs("terminate called after throwing an instance of '", stderr);
        std::fputs(name[0] == '*' ? name + 1 : name, stderr);
        std::fputs("'\n", stderr);
        try {
            throw;
        } catch (const std::exception& e) {
            std::fputs("  what():  ", stderr);
            std::fputs(e.what(), stderr);
            std::fputs("\n", stderr);
        } catch (...) {
        }
    } else {
        std::fputs("terminate called without an active exception\n", stderr);
    }
    std::abort();
}

}  // namespace __gnu_cxx
