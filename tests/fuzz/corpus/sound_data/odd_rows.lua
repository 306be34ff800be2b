SoundBank = { { Name = 'a', Filename = '../../etc/passwd', Level = 3, Cyclic = true, PitchRand = -5 },
  { Name = 'a', Filename = 'x.ogg', Level = 'high', PitchRandMin = 2, PitchRandMax = 1 }, 7, { Name = {} },
  { Name = 'b', Filename = 'b.wav', Localized = true, ForceCache = 1, Version = '!pc;;|' } }
AudioSegments = { { Name = 'one', File = 'f', Order = 1e300, Row = -1e300, Bias = 0/0 }, 'x', { Name = 'one' } }
