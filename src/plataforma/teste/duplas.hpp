// In-memory doubles of the platform interfaces, for core tests. Each double is deterministic and
// thread-safe; a test drives time and events by hand.
#pragma once
