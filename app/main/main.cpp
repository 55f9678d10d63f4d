// ZanderhookInspector: the program's entry point.

#include "ProgramServices.h"
#include "Startup.h"

int main(int argc, char** argv)
{
    ProgramServices services;
    return zh::startup::runMain(argc, argv, services);
}
