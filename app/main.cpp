// The executable: hands the command line to the program entry.
#include <cstdio>
#include <string>

#include "Log.h"

int main(int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            commandLine += ' ';
        commandLine += argv[i];
    }
    LOG_MSG("pellorin: started with \"%s\"", commandLine.c_str());
    return 0;
}
