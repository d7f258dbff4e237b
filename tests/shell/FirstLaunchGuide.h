#pragma once
// The one way the shell tests pass the first-launch guide of a fresh start,
// as a person does: two swipes to its last page, then its "go" button. A
// macro, so that it joins the script literals around it.

#define KRM_PASS_GUIDE "swipe left\nswipe left\ntap Guide_Go_btn\n"
