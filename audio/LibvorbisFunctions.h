#pragma once
// The libvorbis functions whose names Tremor (the integer decoder the Ogg
// Vorbis reader uses) defines too: vorbis_info_init and its kin. Both
// libraries live in one process, Tremor first in the load order (its own
// calls must reach itself), so a plain call by one of these names would
// land in Tremor with libvorbis's structures. The Ogg Vorbis writer calls
// them through this table instead, taken from libvorbis itself. Resolved
// once, on first use; any thread may ask.

struct vorbis_info;
struct vorbis_comment;
struct vorbis_dsp_state;
struct vorbis_block;

namespace tonaro {

struct LibvorbisFunctions {
    void (*info_init)(vorbis_info*);
    void (*info_clear)(vorbis_info*);
    void (*comment_init)(vorbis_comment*);
    void (*comment_clear)(vorbis_comment*);
    int (*block_init)(vorbis_dsp_state*, vorbis_block*);
    int (*block_clear)(vorbis_block*);
    void (*dsp_clear)(vorbis_dsp_state*);
};

// The table, or null when libvorbis's own functions cannot be found (the
// writer then fails its file).
const LibvorbisFunctions* libvorbis_functions();

}
