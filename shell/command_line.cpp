#include "command_line.h"

#include "model/window.h"

namespace pelk {

QByteArray CommandLinePath(const QByteArray& tail)
{
    return QByteArray::fromStdString(model::Window::TakeCommandLine(tail.toStdString()).path);
}

} // namespace pelk
