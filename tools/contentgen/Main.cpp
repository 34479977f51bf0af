// contentgen: writes the game's binary content into a game folder, the same bytes on every run.
//
//     contentgen audio <game dir>
#include "AudioContent.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3 || std::strcmp(argv[1], "audio") != 0)
    {
        std::fprintf(stderr, "usage: contentgen audio <game dir>\n");
        return 2;
    }
    return contentgen::GenerateAudio(argv[2]) ? 0 : 1;
}
