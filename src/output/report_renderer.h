#pragma once

#include "output/report_layout.h"

class QPagedPaintDevice;
class QPainter;

namespace rowcrate
{

class ReportCrossTab;

/**
 * Draws the pages of the results report with QPainter, the same way on a PDF writer, a
 * printer or a print preview: the cross-tab part of the page (headers on the tooltip colour,
 * cells in silver frames, one line each, clipped to their cell) and the page number in the
 * footer. Every page is drawn from the layout when it is asked for; nothing is cached.
 */
class ReportRenderer
{
  public:
    ReportRenderer(const ReportCrossTab &crossTab, const ReportLayout &layout)
        : m_crossTab(crossTab), m_layout(layout)
    {
    }

    /// A4 without margins (the report draws its own), in the orientation given.
    static void setUpPage(QPagedPaintDevice &device, bool landscape);
    /// The device's whole page in report pixels.
    static QSizeF pageSizeOf(const QPagedPaintDevice &device);

    /// Draws page `index` (0-based); the painter works in report pixels from the page's
    /// top-left corner.
    void drawPage(QPainter &painter, int index) const;
    /// Draws every page on the device, one device page each, scaled from report pixels to the
    /// device's resolution. False when the progress callback cancelled (the pages drawn so far
    /// stay on the device).
    bool render(QPagedPaintDevice &device, const ReportProgress &progress = {}) const;

  private:
    void drawTable(QPainter &painter, const ReportPage &page) const;

    const ReportCrossTab &m_crossTab;
    const ReportLayout &m_layout;
};

} // namespace rowcrate
