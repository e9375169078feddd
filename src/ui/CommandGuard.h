// The one error path of the window's commands. A slot connected through
// Guarded() catches what its command raises at its own boundary and shows
// it in the "Pellory2" error box once Qt has finished the call it is in:
// no exception unwinds through Qt, and no box opens in the middle of a
// signal's delivery (a selection change, a mouse event).
#pragma once

#include <functional>
#include <type_traits>
#include <utility>

// Runs `command`; an exception it raises goes to the error box.
void RunCommand(const std::function<void()>& command);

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
