#pragma once
// A print job on a paged paint device (a QPrinter or a QPdfWriter) whose
// resolution is 72 dpi, so that one painter unit is one point.

#include <QPainter>
#include <QPagedPaintDevice>
#include <functional>
#include <memory>

#include "Services.h"

namespace platform {

class PagedDeviceJob final : public PrintJob {
public:
    // Begins painting on `device`. `abortDevice` drops what was drawn (the
    // printer's abort, or removing the output file); it runs while the
    // painter is still active, just before it ends.
    PagedDeviceJob(std::unique_ptr<QPagedPaintDevice> device, std::function<void()> abortDevice);
    ~PagedDeviceJob() override;

    bool isActive() const override { return m_painter.isActive(); }
    QPainter& painter() override { return m_painter; }
    QSize pageSize() const override;
    bool newPage() override;
    void abort() override;

private:
    std::unique_ptr<QPagedPaintDevice> m_device;
    std::function<void()> m_abortDevice;
    QPainter m_painter;
    bool m_aborted = false;
};

}  // namespace platform
