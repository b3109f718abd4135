#pragma once

class QWidget;

namespace rowcrate
{

/**
 * Gives a window the system font at the base font size and scales what was laid out in pixels
 * for an 11-pixel font by scale = font pixel height / 11. Called once by every window when it
 * is created, before it is first shown; calling it again scales again.
 *
 * Child widgets are walked depth-first. Fonts a child inherits already follow the window; a
 * child with a font of its own takes the system face and, by kind: labels and list views the
 * base size (labels only when designed at 8 points), tree views, text editors, header-panel
 * headers and tab bars their pixel height times the scale. Fixed label heights, tab bars' fixed
 * `tabHeight` and header-panel header heights scale; grid rows and headers are sized from the
 * measured height h of "Xj" (rows h + 4, headers h + 10); header-panel pictures are centred
 * vertically in their band.
 */
void applyFontFix(QWidget *window);

} // namespace rowcrate
