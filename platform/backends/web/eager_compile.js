//# allFunctionsCalledOnLoad
// Put before the program's script (--extern-pre-js): the comment above asks the browser to
// compile every function of the file while it loads, off the page's thread, rather than each
// at its first call during the set-up and the first frame.
