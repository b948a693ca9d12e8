#include "app/Program.h"

int main(int argc, char* argv[])
{
    return Ostrane::App::Program::Main(argc, argv);
}
