// Stands in for a new build of the program: writes its arguments to
// "marker" beside itself and ends.
#include <cstdio>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[])
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return 1;
    std::string folder(self, static_cast<size_t>(length));
    folder.erase(folder.rfind('/'));
    FILE* marker = std::fopen((folder + "/marker").c_str(), "w");
    if (!marker)
        return 1;
    for (int i = 1; i < argc; ++i)
        std::fprintf(marker, "%s\n", argv[i]);
    std::fclose(marker);
    return 0;
}
