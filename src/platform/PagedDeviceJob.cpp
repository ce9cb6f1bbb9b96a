#include "PagedDeviceJob.h"

namespace platform {

PagedDeviceJob::PagedDeviceJob(std::unique_ptr<QPagedPaintDevice> device, std::function<void()> abortDevice)
    : m_device(std::move(device)), m_abortDevice(std::move(abortDevice))
{
    m_painter.begin(m_device.get());
}

PagedDeviceJob::~PagedDeviceJob()
{
    if (m_painter.isActive())
        m_painter.end();
}

QSize PagedDeviceJob::pageSize() const
{
    // The device's metrics are whole device units, which at 72 dpi are points.
    return {m_device->width(), m_device->height()};
}

bool PagedDeviceJob::newPage()
{
    return !m_aborted && m_device->newPage();
}

void PagedDeviceJob::abort()
{
    if (m_aborted)
        return;
    m_aborted = true;
    if (m_abortDevice)
        m_abortDevice();
    if (m_painter.isActive())
        m_painter.end();
}

}  // namespace platform
