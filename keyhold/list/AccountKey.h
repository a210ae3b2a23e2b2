#pragma once

#include "app/Texts.h"

#include <QString>

// The key of an account list item: "ID:" + identifier + ":" + kind number.
namespace Keyhold::AccountKey {

using Texts::AllKinds;

QString make(int id, int kind);
// The identifier in a key; 0 for a blank key or one that holds no usable number.
int id(const QString &key);
// The kind in a key; AllKinds when the key names none, 0 for a key that is all blanks.
int kind(const QString &key);

} // namespace Keyhold::AccountKey
