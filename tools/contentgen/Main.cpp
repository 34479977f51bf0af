// contentgen: writes the game's binary content into a game folder, the same bytes on every run.
//
//     contentgen audio|models|textures <game dir>
#include "AudioContent.h"
#include "ModelContent.h"
#include "TextureContent.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "audio") == 0)
        return contentgen::GenerateAudio(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "models") == 0)
        return contentgen::GenerateModels(argv[2]) ? 0 : 1;
    if (argc == 3 && std::strcmp(argv[1], "textures") == 0)
        return contentgen::GenerateTextures(argv[2]) ? 0 : 1;
    std::fprintf(stderr, "usage: contentgen audio|models|textures <game dir>\n");
    return 2;
}
