// stb's PNG reader and writer, compiled into the browser build (the native build links Debian's
// libstb instead). Only PNG: tileset pictures are PNG files.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
