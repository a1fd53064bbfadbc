// The 14 images of the PIM icon strip (the skin's NAME81.bmp of 12 x 12
// images, or the built-in strip), by their index in it: the PIM window's
// lines, the widgets' lines and the start menu's entries all draw from it.
#pragma once

enum PimImage : int {
    kImageMorning = 0,    // an appointment that starts before noon
    kImageAfternoon = 1,  // an appointment that starts at noon or later
    kImageTodoHigh = 2,   // open to-do items of priority 0 (high), 1, 2 (low)
    kImageTodoNormal = 3,
    kImageTodoLow = 4,
    kImageBlank = 5,      // nothing drawn: second lines, the to-do header, files,
                          // the home screen in the task list
    kImageAllDay = 6,     // an all-day event
    kImageFolder = 7,     // a folder of the folder view
    kImageTask = 8,       // a running program in the task list
    kImageSubMenu = 9,    // a sub-folder of the start menu
    kImageParent = 10,    // the folder view's way up
    kImageTodoHighDone = 11,  // completed to-do items of priority 0, 1, 2
    kImageTodoNormalDone = 12,
    kImageTodoLowDone = 13,
    kPimImageCount = 14
};

// The number of to-do priorities, each with its open and its done image.
constexpr int kTodoPriorities = 3;

// The image of a to-do item of priority 0-2.
constexpr PimImage TodoImage(int priority, bool done)
{
    return static_cast<PimImage>((done ? kImageTodoHighDone : kImageTodoHigh) + priority);
}
