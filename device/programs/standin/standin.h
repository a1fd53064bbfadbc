// Resource ids and kinds of the stand-in programs (read by the resource script too).
#pragma once

#define STANDIN_PLAIN 0
#define STANDIN_DOCUMENT 1
#define STANDIN_FOLDER 2

#ifndef STANDIN_KIND
#define STANDIN_KIND STANDIN_PLAIN
#endif

#define IDI_PROGRAM 1
#define IDS_TITLE 1
