#pragma once

#include <kh_import/CsvImport.h>

#include <QDialog>

namespace Keyhold {

// What an import will do, shown before anything is stored: how many accounts of which
// kind, the first rows, and the rows that will be skipped and why. Accepted means
// "import"; the preview holds no secret code.
class ImportPreview final : public QDialog {
    Q_OBJECT
public:
    ImportPreview(const KhImport::ImportPreview &preview, const QString &file,
                  const std::function<QString(int)> &translate, QWidget *parent);
};

} // namespace Keyhold
