// Prints where the settings file would go for the user running it:
// settings_place_probe APP_FOLDER CONFIG_FOLDER. The settings tests run it
// as another user.
#include "app/settings/SettingsFile.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const QString path =
        ChooseSettingsFilePath(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    std::printf("%s\n", path.toLocal8Bit().constData());
    return 0;
}
