/* Pellory 2 viewer plug-in interface.
 *
 * A plug-in is a shared library ("*.so") placed in the folder "plugins/"
 * beside the program. At start-up the program loads every such library and
 * looks up these four functions by their exact names, with C linkage:
 *
 *   InternalView       required: a library without it is not loaded.
 *   CanViewFormat      optional: when absent the plug-in claims no extension.
 *   IconIndex          optional: when absent the file list shows icon 4.
 *   FormatDescription  optional: when absent the type text is "Unknown".
 *
 * Plug-ins loaded later take precedence over earlier ones and over the
 * built-in viewers; libraries load in the order of their file names.
 *
 * The host program
 * ----------------
 * The program is a Qt 6 Widgets application (C++). A plug-in that shows a
 * window links the same Qt 6 libraries and uses the application object that
 * is already running (QApplication::instance()); it must never create a
 * second one, run its own event loop (exec() of the application, or a
 * nested loop inside InternalView), or quit the application. Make the window
 * modeless and top-level, show it and return: for a QWidget `w`,
 *     w->setAttribute(Qt::WA_DeleteOnClose);
 *     w->setAttribute(Qt::WA_QuitOnClose, false);
 *     w->show();
 * so that closing it frees it and never ends the program. C++ exceptions
 * must not leave any of the four functions.
 *
 * Strings
 * -------
 * Every string the program passes is a NUL-terminated 8-bit string (never
 * null; an empty extension is a pointer to a NUL byte), owned by the program
 * and valid only during the call. The bytes are those stored in the archive,
 * passed on unchanged: no conversion, and they need not be UTF-8 (the game's
 * tools wrote Windows-1252; the program shows a name as UTF-8 when it is valid
 * UTF-8, otherwise as Windows-1252).
 *   - InternalView's `name` is the entry's bare name as stored, without its
 *     folder path ("castle.cfg", not "maps\castle.cfg").
 *   - Extensions are taken from that name: from its last '.' to the end, dot
 *     included (".cfg"); empty when the name has no '.' after its last '\'
 *     or ':'. They are compared by the plug-in: the program does not change
 *     their letter case (".CFG" and ".cfg" arrive as they are stored).
 *
 * Booleans: the program looks only at the lowest 8 bits of the returned
 * value; 0 is false, anything else true (so 256 is false).
 *
 * Ownership of the entry data passed to InternalView:
 *   - returning true means the plug-in has shown the entry; it may keep using
 *     `data` for as long as the program runs and must never free it;
 *   - returning false means the program passes the same data to its own
 *     viewers, so the plug-in must keep no reference to it.
 * `data` holds the entry's decoded bytes; it may be null when `size` is 0.
 * Entries larger than INT32_MAX bytes are never offered to plug-ins.
 *
 * FormatDescription returns the file list's "Type" text: a NUL-terminated
 * 8-bit string that the program copies at once and never frees (a static
 * string is the usual choice); null gives an empty type text. It is read
 * like a name: as UTF-8 when it is valid UTF-8, otherwise as Windows-1252.
 *
 * Icon indexes
 * ------------
 * IconIndex picks the file list's picture for the extension. The program
 * keeps only the low 16 bits of the returned value (65537 becomes 1,
 * -1 becomes 65535), and indexes 0 and 1 mean FOLDER: a file with index 0 or
 * 1 is drawn as a folder and double-clicking it tries to enter it as a
 * folder, so it never opens in a viewer; with index 1 it is also sorted
 * among the folders. Return 2 or more.
 *
 *    0  folder (going up)   -- treated as a folder: do not use
 *    1  folder              -- treated as a folder: do not use
 *    2  open folder
 *    3  archive
 *    4  document (the default for unclaimed types)
 *    5  letter document
 *    6  letter document
 *    7  letter document
 *    8  picture (the built-in bitmap and texture viewers use it)
 *    9  jigsaw piece
 *   10  sound
 *   11  picture
 *   12  box
 *   13  box
 *   14  sound
 * Any other index (15 and above after the 16-bit cut) shows the document.
 *
 * Every call comes from the program's user-interface thread. CanViewFormat,
 * IconIndex and FormatDescription are called for every listed file, so they
 * should answer at once.
 */
#ifndef PELLORY_PLUGIN_H
#define PELLORY_PLUGIN_H

#include <stdint.h>

#if defined(_WIN32)
#define PELLORY_PLUGIN_EXPORT __declspec(dllexport)
#define PELLORY_PLUGIN_CALL __stdcall
#else
#define PELLORY_PLUGIN_EXPORT __attribute__((visibility("default")))
#define PELLORY_PLUGIN_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Signatures, as the program calls them. */
typedef int32_t(PELLORY_PLUGIN_CALL* TPluginInternalView)(const char* name, const uint8_t* data,
                                                          int32_t size);
typedef int32_t(PELLORY_PLUGIN_CALL* TPluginCanViewFormat)(const char* extension);
typedef int32_t(PELLORY_PLUGIN_CALL* TPluginIconIndex)(const char* extension);
typedef const char*(PELLORY_PLUGIN_CALL* TPluginFormatDescription)(const char* extension);

/* Declarations for plug-in authors: define the ones your plug-in offers. */
PELLORY_PLUGIN_EXPORT int32_t PELLORY_PLUGIN_CALL InternalView(const char* name, const uint8_t* data,
                                                               int32_t size);
PELLORY_PLUGIN_EXPORT int32_t PELLORY_PLUGIN_CALL CanViewFormat(const char* extension);
PELLORY_PLUGIN_EXPORT int32_t PELLORY_PLUGIN_CALL IconIndex(const char* extension);
PELLORY_PLUGIN_EXPORT const char* PELLORY_PLUGIN_CALL FormatDescription(const char* extension);

#ifdef __cplusplus
}
#endif

#endif /* PELLORY_PLUGIN_H */
