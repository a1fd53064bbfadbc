// The names that a file or folder of the device can carry: the rule that the
// folder view applies to every name the user gives (rename, a new folder, a
// shortcut's label), so that nothing the file system would refuse, change or
// read as a path reaches it.
#pragma once

// Whether name can be the name of a file or folder on the device as it
// stands: not empty; none of \ / : * ? " < > | and no control character; not
// made of dots alone; not ending in a dot or a space (the file system would
// drop them and name another file).
bool IsDeviceFileName(const wchar_t* name);
