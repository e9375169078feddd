/*
 * Gives error-box messages a closing full stop by a character-code rule.
 */
#include "app/browse/ErrorText.h"

QString WithFullStop(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > '.') return message + '.';
    return message;
}
