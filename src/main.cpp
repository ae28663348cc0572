#include "platform/core/log.h"

int main() {
    kast::log::Info("Kast");
    return 0;
}
