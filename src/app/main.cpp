// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dog_app.h"

int main(int argc, char** argv)
{
    return dog_app::main(argc, argv);
}
