#include "file/KeyWork.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QThread>
#include <QWidget>

#include <memory>

namespace Keyhold {

void runKeyWork(QWidget *window, const QString &working, const std::function<void()> &work)
{
    std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    std::unique_ptr<QLabel> label;
    const bool wasEnabled = window != nullptr && window->isEnabled();
    if (window != nullptr) {
        window->setEnabled(false);
        label = std::make_unique<QLabel>(working, window);
        label->setObjectName(QStringLiteral("workingLabel"));
        label->setAlignment(Qt::AlignCenter);
        label->setAutoFillBackground(true);
        label->setFrameShape(QFrame::StyledPanel);
        label->setMargin(12);
        label->adjustSize();
        label->move((window->width() - label->width()) / 2, (window->height() - label->height()) / 2);
        label->show();
    }
    QApplication::setOverrideCursor(Qt::BusyCursor);
    thread->start();
    // Paint and timer events go on; keys and clicks wait until the key is ready.
    if (!thread->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
    QApplication::restoreOverrideCursor();
    label.reset();
    if (window != nullptr)
        window->setEnabled(wasEnabled);
}

} // namespace Keyhold
