/*
 * Wraps the store's password maker in a function whose copies share one lazily made store object,
 * so copying it never makes a second.
 */
#include "StorePasswordSource.h"

#include <qx_kh/KH.h>

#include <memory>

namespace KH_Generator {

GeneratorWindow::PasswordSource storePasswordSource()
{
    auto store = std::make_shared<std::unique_ptr<QX_KH::KH>>();
    return [store](int length) {
        if (!*store)
            *store = std::make_unique<QX_KH::KH>();
        int wanted = length;
        return QString::fromStdString((*store)->get_RandomPassword(wanted));
    };
}

} // namespace KH_Generator
