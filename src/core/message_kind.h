#pragma once

namespace rowcrate
{

/// What the program's message box shows: an error report or the About box.
enum class MessageKind { Error, About };

} // namespace rowcrate
