// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/UntrustedKeyFile.h"

#include "files/UntrustedFile.h"

UntrustedKeyFile::Pointer UntrustedKeyFile::read(const QString &path, QString *reason)
{
    reason->clear();
    // Through the bounded reader: a FIFO, device or huge file here must not stop the caller.
    const UntrustedFile::Contents contents = UntrustedFile::read(path, UntrustedFile::desktopEntryLimit);
    if (!contents.isRead()) {
        if (contents.status != UntrustedFile::Contents::Status::missing)
            *reason = contents.reason;
        return nullptr;
    }
    Pointer file(g_key_file_new());
    GError *error = nullptr;
    if (!g_key_file_load_from_data(file.get(), contents.bytes.constData(), gsize(contents.bytes.size()), G_KEY_FILE_NONE, &error)) {
        *reason = QString::fromUtf8(error->message);
        g_error_free(error);
        return nullptr;
    }
    return file;
}
