-- Anchor offsets of the customers' drawing in pixels, per animation (a), facing (d) and pose
-- (p): b for the body, h for the head. A "rightface" entry serves "leftface" mirrored.
q =
{
	{ a = "sit", d = "rightface", p = "", b = { 30, -120 }, h = { 28, -160 } },
	{ a = "sit", d = "frontface", p = "", b = { 0, -118 }, h = { 0, -158 } },
	{ a = "wash", d = "backface", p = "reclining", b = { 0, -90 }, h = { 0, -60 } },
	{ a = "walk", d = "rightface", p = "", b = { 10, -100 }, h = { 10, -150 } },
}
