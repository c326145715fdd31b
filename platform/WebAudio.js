// The browser's half of WebAudioOutput: one audio context, a gain for the volume, and one
// looping buffer source per tone. Every time here is the audio clock's (seconds of the
// context's currentTime), every decision about when a tone joins is the C++ side's: this only
// does what it is told, at the time it is told. Linked in front of the program (--pre-js) and
// loaded as it is by the scheduling test page (tests/web/scheduling.html). Global, so that a
// test can reach the contexts.
var MireldaAudio = globalThis.MireldaAudio = (() => {
  "use strict";

  // Why a context could not be had, as WebAudioOutput tells the user.
  const OPEN_OK = 0;
  const OPEN_NO_WEB_AUDIO = 1;
  const OPEN_REFUSED = 2;
  // Context states as numbers: "interrupted" is Safari's, for a call or the ringer switch.
  const STATES = { running: 0, suspended: 1, closed: 2, interrupted: 3 };

  const outputs = new Map();

  function defaultContext(rate) {
    const Context = globalThis.AudioContext || globalThis.webkitAudioContext;
    if (!Context)
      return null;
    // At the tones' own rate where the browser allows it: then every join falls on a frame
    // of the context, and the browser resamples once, at its output.
    try {
      return new Context({ sampleRate: rate });
    } catch (e) {
      return new Context();
    }
  }

  function stateOf(context) {
    const s = STATES[context.state];
    return s === undefined ? STATES.interrupted : s;
  }

  // Makes the context of output `id`, or resumes it, and says whether there is one. Called
  // from the user's click or tap (browsers let sound start only there), so it must not wait
  // for anything: resume() is asked for and its answer comes as a state change.
  function open(id, rate, onState, makeContext) {
    let out = outputs.get(id);
    if (!out || out.context.state === "closed") {
      let context = null;
      try {
        context = (makeContext || defaultContext)(rate);
      } catch (e) {
        return OPEN_REFUSED;
      }
      if (!context)
        return OPEN_NO_WEB_AUDIO;
      const gain = context.createGain();
      gain.connect(context.destination);
      out = { context, gain, source: null, asked: "running", onState };
      outputs.set(id, out);
      context.onstatechange = () => {
        // Only a change nobody here asked for is news; ours are expected.
        const now = context.state;
        if (now !== out.asked || now === "running")
          out.onState(stateOf(context));
      };
    }
    out.onState = onState;
    out.asked = "running";
    if (out.context.state !== "running" && out.context.resume)
      out.context.resume().catch(() => out.onState(stateOf(out.context)));
    return OPEN_OK;
  }

  function get(id) {
    const out = outputs.get(id);
    if (!out)
      throw new Error("MireldaAudio: output " + id + " is not open");
    return out;
  }

  function time(id) {
    return get(id).context.currentTime;
  }

  function state(id) {
    const out = outputs.get(id);
    return out ? stateOf(out.context) : STATES.closed;
  }

  // The output's latency as the context gives it (seconds): how far ahead of currentTime the
  // audio thread may already have rendered.
  function latency(id) {
    const c = get(id).context;
    return Math.max(c.baseLatency || 0, 128 / c.sampleRate);
  }

  // The context's rate, which need not be the tones' (a browser without the rate option).
  function rate(id) {
    return get(id).context.sampleRate;
  }

  // Loops `samples` (8-bit unsigned mono at `rate`) from the audio time `at` on; whatever
  // played before stops at that same time, so the two meet at one frame.
  function play(id, samples, rate, at) {
    const out = get(id);
    const context = out.context;
    const buffer = context.createBuffer(1, samples.length, rate);
    const data = buffer.getChannelData(0);
    for (let i = 0; i < samples.length; ++i)
      data[i] = (samples[i] - 128) / 128;
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.loop = true;
    source.connect(out.gain);
    source.start(at);
    const old = out.source;
    if (old) {
      old.stop(at);
      old.onended = () => old.disconnect();
    }
    out.source = source;
  }

  function volume(id, linear) {
    const out = outputs.get(id);
    if (!out)
      return;
    const g = out.gain.gain;
    g.cancelScheduledValues(0);
    g.value = linear;
  }

  // Ends the sound now and lets the context rest (no audio thread running for silence).
  function stop(id) {
    const out = outputs.get(id);
    if (!out)
      return;
    if (out.source) {
      out.source.onended = null;
      out.source.stop();
      out.source.disconnect();
      out.source = null;
    }
    if (out.context.state === "running" && out.context.suspend) {
      out.asked = "suspended";
      out.context.suspend().catch(() => {});
    }
  }

  function close(id) {
    const out = outputs.get(id);
    if (!out)
      return;
    stop(id);
    out.asked = "closed";
    outputs.delete(id);
    if (out.context.close)
      out.context.close().catch(() => {});
  }

  // Every context in use: what the browser would suspend (the tests do it in its place).
  function contexts() {
    return Array.from(outputs.values(), (out) => out.context);
  }

  return { OPEN_OK, OPEN_NO_WEB_AUDIO, OPEN_REFUSED, STATES, open, time, state, latency, rate,
           play, volume, stop, close, contexts };
})();
