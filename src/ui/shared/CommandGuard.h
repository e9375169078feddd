// The one error path of the window's commands. A slot connected through
// Guarded() catches what its command raises at its own boundary and shows
// it in the "Pellory2" error box once Qt has finished the call it is in:
// no exception unwinds through Qt, and no box opens in the middle of a
// signal's delivery (a selection change, a mouse event).
#pragma once

#include <exception>
#include <type_traits>
#include <utility>

// Posts the error box for an exception caught at a command's boundary
// (null: one that is not a std::exception).
void PostCommandError(const std::exception* error);

// Runs `command`; an exception it raises goes to the error box. A template,
// as the application runs every event through it.
template <class TCommand>
void RunCommand(TCommand&& command) {
    try {
        command();
    } catch (const std::exception& error) {
        PostCommandError(&error);
    } catch (...) {
        PostCommandError(nullptr);
    }
}

// A slot that runs `command` through RunCommand. Signal arguments are
// passed on when the command takes them.
template <class TCommand>
auto Guarded(TCommand command) {
    return [command = std::move(command)](const auto&... args) {
        RunCommand([&] {
            if constexpr (std::is_invocable_v<const TCommand&, decltype(args)...>)
                command(args...);
            else
                command();
        });
    };
}

// The same for a member function of `object`.
template <class TObject, class... TArgs>
auto Guarded(TObject* object, void (TObject::*member)(TArgs...)) {
    return Guarded([object, member](TArgs... args) { (object->*member)(args...); });
}
