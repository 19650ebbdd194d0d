// Writes the program's icon as PNG files, one per size, for the desktop entry of an
// installation: velmora-icon-writer DIR writes DIR/velmora-16.png, DIR/velmora-32.png, ...
#include "app/qt/icons.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: velmora-icon-writer DIR\n");
    return 2;
  }
  for (int size : velmora::kApplicationIconSizes) {
    const std::string file = std::string(argv[1]) + "/velmora-" + std::to_string(size) + ".png";
    if (!velmora::ApplicationImage(size).save(QString::fromStdString(file), "PNG")) {
      std::fprintf(stderr, "velmora-icon-writer: cannot write %s\n", file.c_str());
      return 1;
    }
  }
  return 0;
}
