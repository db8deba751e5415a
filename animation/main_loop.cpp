// Start-up, the batches of ten frames with their clock-paced wait, and shut-down.
#include "animation.h"
#include "display.h"
#include "input.h"

// Each batch picks a color, and new speeds when the head slot is at a lap boundary, then runs its
// frames. A frame steps the tracks, draws, then polls keys until its period is over, so key
// commands change the shared state only between drawings.
MainLoopState main_loop;

void choose_batch_color() {
    // Color 0 is the background, used only to erase.
    do {
        main_loop.current_color = static_cast<int16_t>(random15() & 15);
    } while (main_loop.current_color == 0);
}

void frame_wait() {
    for (;;) {
        // Unsigned subtraction, then conversion: stays right when the clock wraps.
        const int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(clock_ms()) -
                                                     static_cast<uint32_t>(main_loop.frame_start));
        const float ratio = static_cast<float>(elapsed) / (1000.0f * main_loop.frame_period);
        // Time is tested before keys, so a frame that has already used its 5 ms returns without
        // reading one.
        if (ratio >= 1.0f) return;
        if (!key_pending()) continue;
        main_loop.key = read_key();
        handle_key(main_loop.key);
    }
}

void run_frame() {
    main_loop.frame_start = clock_ms();
    wrap_head_slot();
    step_track(kTrackX2, kBoundX);
    step_track(kTrackX1, kBoundX);
    step_track(kTrackY1, kBoundY);
    step_track(kTrackY2, kBoundY);
    // Needs the wrapped head slot: head 1 with tail length 50 gives -49, which wraps to slot 51.
    compute_tail_slot();
    draw_frame(tracks.tail_slot, main_loop.current_color);
    frame_wait();
    advance_head_slot();
}

int run_program() {
    if (!set_video_mode(kGraphicsMode)) {
        print_text(kRefusalText);
        exit_program(0);
    }
    show_title_screen();
    // Centers the tracks' range: x from -319 to 319 lands on columns 1 to 639.
    set_logical_origin(320, 240);

    while (!main_loop.quit_flag) {
        if (tracks.head_slot == 1 || tracks.head_slot == kHeadPastRing) vary_all_increments();
        choose_batch_color();
        for (int16_t frame = 0; frame < kFramesPerBatch; ++frame) run_frame();
    }

    clear_screen();
    set_video_mode(kDefaultMode);
    return 0;
}
