// Allocation that fails when asked to, as it does when memory runs out. It replaces the program's operator new.
#pragma once

/// Lets `allowed` more allocations succeed, and refuses the next with std::bad_alloc; those after it succeed.
void refuse_allocation_after(long allowed);

/// Whether the refusal has come; no refusal is pending afterwards.
bool allocation_was_refused();
