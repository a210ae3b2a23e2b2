#include "file/KeyWork.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace Keyhold {

namespace {

// A panel over the window's middle: the working text over a bar that keeps moving, so
// the user sees the window alive while the key is derived.
std::unique_ptr<QFrame> workingPanel(QWidget *window, const QString &working)
{
    auto panel = std::make_unique<QFrame>(window);
    panel->setObjectName(QStringLiteral("workingPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(panel.get());
    auto *label = new QLabel(working, panel.get());
    label->setObjectName(QStringLiteral("workingLabel"));
    label->setAlignment(Qt::AlignCenter);
    auto *bar = new QProgressBar(panel.get());
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    layout->addWidget(label);
    layout->addWidget(bar);
    panel->adjustSize();
    panel->resize(std::max(panel->width(), window->width() / 2), panel->height());
    panel->move((window->width() - panel->width()) / 2, (window->height() - panel->height()) / 2);
    panel->raise();
    panel->show();
    return panel;
}

} // namespace

void runKeyWork(QWidget *window, const QString &working, const std::function<void()> &work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    // The window's own controls are disabled, not the window, so the panel stays clear.
    std::vector<QPointer<QWidget>> disabled;
    std::unique_ptr<QFrame> panel;
    if (window != nullptr) {
        for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isEnabled() && !child->isWindow()) {
                child->setEnabled(false);
                disabled.emplace_back(child);
            }
        }
        panel = workingPanel(window, working);
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    thread->start();
    // Paint and timer events go on; keys and clicks wait until the key is ready.
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    QApplication::restoreOverrideCursor();
    panel.reset();
    for (const QPointer<QWidget> &child : disabled) {
        if (child)
            child->setEnabled(true);
    }
}

} // namespace Keyhold
