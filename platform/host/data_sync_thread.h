#pragma once

// Makes the data written to a file durable in the background while the program goes on writing
// it, so that the sync at its close has little left to wait for: on a disk that keeps its own
// cache that final sync would otherwise wait for all of it. One file at a time; requests that come
// while a sync runs merge into one. The helper thread takes no signals.
namespace host {

// Asks for a sync of what has been written to fd so far; returns at once.
void ask_for_data_sync(int fd);

// Waits until every data sync of fd asked for has run; to be called before fd is synced
// itself or closed. Returns the errno of a data sync that failed (its failure is not reported again by
// a later sync of the same descriptor), else 0.
int wait_for_data_sync(int fd);

}
