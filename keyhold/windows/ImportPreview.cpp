#include "windows/ImportPreview.h"

#include "app/Texts.h"

#include <qx_kh/Kinds.h>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Keyhold {

namespace {

// Makes an empty table that cannot be edited, used for both the sample rows and the skipped ones.
// The caller sets the number of rows; the number of columns comes from the headers.
QTableWidget *table(QWidget *parent, const QString &name, const QStringList &headers)
{
    auto *view = new QTableWidget(parent);
    view->setObjectName(name);
    view->setColumnCount(static_cast<int>(headers.size()));
    view->setHorizontalHeaderLabels(headers);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

} // namespace

ImportPreview::ImportPreview(const KhImport::ImportPreview &preview, const QString &file,
                             const std::function<QString(int)> &translate, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(translate(1025));
    auto *column = new QVBoxLayout(this);

    QStringList kinds;
    for (const auto kind : QX_KH::KindWalkOrder) {
        const size_t count = preview.perKind[static_cast<size_t>(kind)];
        if (count > 0)
            kinds << QStringLiteral("%1: %2").arg(Texts::kindName(kind, translate)).arg(count);
    }
    const std::string_view format = KhImport::formatName(preview.format);
    auto *counts = new QLabel(translate(1026)
                                  .arg(preview.accounts)
                                  .arg(QFileInfo(file).fileName(),
                                       QString::fromLatin1(format.data(), static_cast<qsizetype>(format.size()))) +
                                  QStringLiteral("\n") + kinds.join(QStringLiteral(", ")),
                              this);
    counts->setObjectName(QStringLiteral("Label_counts"));
    counts->setWordWrap(true);
    column->addWidget(counts);

    QTableWidget *rows = table(this, QStringLiteral("Table_rows"),
                               {translate(1028), translate(1016), translate(1014), translate(1015), translate(1045)});
    rows->setRowCount(static_cast<int>(preview.firstRows.size()));
    for (int i = 0; i < rows->rowCount(); ++i) {
        const auto &row = preview.firstRows[static_cast<size_t>(i)];
        const QString cells[] = {QString::number(row.line), Texts::kindName(row.kind, translate),
                                 QString::fromStdString(row.accountName),
                                 QString::fromStdString(row.description), QString::fromStdString(row.address)};
        for (int c = 0; c < 5; ++c)
            rows->setItem(i, c, new QTableWidgetItem(cells[c]));
    }
    rows->resizeColumnsToContents();
    column->addWidget(rows, 2);

    if (preview.duplicates > 0) {
        auto *duplicates = new QLabel(translate(Texts::TextImportDuplicates).arg(preview.duplicates), this);
        duplicates->setObjectName(QStringLiteral("Label_duplicates"));
        duplicates->setWordWrap(true);
        column->addWidget(duplicates);
    }

    if (preview.skippedCount > 0) {
        auto *skippedLabel = new QLabel(translate(1027).arg(preview.skippedCount), this);
        skippedLabel->setObjectName(QStringLiteral("Label_skipped"));
        column->addWidget(skippedLabel);
        QTableWidget *skipped = table(this, QStringLiteral("Table_skipped"), {translate(1028), translate(1029)});
        skipped->setRowCount(static_cast<int>(preview.skipped.size()));
        for (int i = 0; i < skipped->rowCount(); ++i) {
            const auto &row = preview.skipped[static_cast<size_t>(i)];
            skipped->setItem(i, 0, new QTableWidgetItem(QString::number(row.line)));
            skipped->setItem(i, 1, new QTableWidgetItem(QString::fromStdString(row.reason)));
        }
        skipped->resizeColumnsToContents();
        column->addWidget(skipped, 1);
    }

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *import = buttons->addButton(translate(1030), QDialogButtonBox::AcceptRole);
    import->setObjectName(QStringLiteral("Command_import"));
    import->setEnabled(preview.accounts > 0);
    import->setDefault(true);
    QPushButton *cancel = buttons->addButton(translate(1031), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Command_cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(720, 440);
}

} // namespace Keyhold
